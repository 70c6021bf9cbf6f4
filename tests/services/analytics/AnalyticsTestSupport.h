#pragma once
// A temporary profile per test and frame pumping for the analytics tests.
#include "support/ProfileFixture.h"

namespace analytics_test {

class ProfileTest : public bl::test::ProfileFixture {
protected:
    ProfileTest() : ProfileFixture("busline-an-", 2500) {}
};

} // namespace analytics_test
