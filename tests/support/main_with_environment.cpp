// GoogleTest's main for tests of the built program. Arguments of the form
// --env=NAME=VALUE are put into the environment first: CTest hands the
// Windows runs their Wine settings and ZADANIA_COMMAND this way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::string flag = "--env=";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=', flag.size());
        if (argument.compare(0, flag.size(), flag) == 0 && equals != std::string::npos) {
            const std::string name = argument.substr(flag.size(), equals - flag.size());
            setenv(name.c_str(), argument.c_str() + equals + 1, 1);
        }
    }
    return RUN_ALL_TESTS();
}
