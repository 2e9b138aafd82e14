#include "tools/zolvik_dict/dict_tool.h"
int main(int argc, char** argv) { (void)argc; (void)argv; return 0; }
