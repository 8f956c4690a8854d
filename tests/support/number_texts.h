// Number texts for the tests of the text readers: the forms that the C
// library's conversions read and std::from_chars alone would read
// otherwise, and plain decimals of every length and exponent.
#pragma once

#include <random>
#include <string>

// One number text, without blanks, tabs or line feeds in it.
std::string random_number_text(std::mt19937_64& random);
