/*
 * Exits with what RunTool returns for the arguments after argv[0].
 */
#include <iostream>

#include "tools/Command.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return velmora::tool::RunTool(args, std::cout, std::cerr);
}
