// Names the instances of a table of cases after their `nome` field.
#ifndef QUARVELO_TEST_CASI_H
#define QUARVELO_TEST_CASI_H

#include <gtest/gtest.h>

#include <string>

struct perNome {
    template <class Caso>
    std::string operator()(const testing::TestParamInfo<Caso>& istanza) const
    {
        return istanza.param.nome;
    }
};

#endif
