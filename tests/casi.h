// Helpers shared by the tables of cases.
#ifndef QUARVELO_TEST_CASI_H
#define QUARVELO_TEST_CASI_H

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

// Names the instances of a table of cases after their `nome` field.
struct perNome {
    template <class Caso>
    std::string operator()(const testing::TestParamInfo<Caso>& istanza) const
    {
        return istanza.param.nome;
    }
};

// `pezzo` written n times over: the long lines the cases need.
inline std::string di(std::size_t n, const std::string& pezzo = "a")
{
    std::string s;
    s.reserve(n * pezzo.size());
    for (std::size_t i = 0; i < n; ++i) {
        s += pezzo;
    }
    return s;
}

#endif
