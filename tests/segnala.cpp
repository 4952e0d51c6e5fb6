// The harness's failures, told to GoogleTest apart from tests/processo.cpp,
// which holds itself to POSIX alone: GoogleTest's headers need GNU's
// pthread calls.
#include "processo.h"

#include <gtest/gtest.h>

void segnalaFallimento(const std::string& perche)
{
    ADD_FAILURE() << perche;
}
