/*
 * Passes the arguments after the program's name to RunDictTool and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/zolvik_dict/dict_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zolvik::RunDictTool(args, std::cout, std::cerr);
}
