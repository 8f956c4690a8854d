/*
 * Checks that set_etc gives both components the vector length passed in and fills names and units,
 * padded with blanks to 16 characters.
 */
#include "mesh/structured_grid.h"

#include <gtest/gtest.h>

#include <string>

using namespace morv;

namespace {

TEST(StructuredGrid, SetEtcGivesEveryComponentTheGridsVectorLength) {
  Variables variables;
  variables.m_ncomponents = 2;
  variables.m_veclens.assign(2, 0);
  // Six entries for two components: the last four must keep their 1 and 9.
  variables.m_nullflags.assign(6, 1);
  variables.m_nulldatas.assign(6, 9.0f);
  variables.m_names.resize(2);
  variables.m_units.resize(2);
  set_etc(variables, 3);
  EXPECT_EQ(variables.m_veclens, (std::vector<int32_t>{3, 3}));
  EXPECT_EQ(variables.m_nullflags, (std::vector<int32_t>{0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(variables.m_nulldatas, (std::vector<float>{0, 0, 9, 9, 9, 9}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(std::string(variables.m_names[i].data(), 16), "VARIABLES       ");
    EXPECT_EQ(std::string(variables.m_units[i].data(), 16), "variables       ");
  }
}

}  // namespace
