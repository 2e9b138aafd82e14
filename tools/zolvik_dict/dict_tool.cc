#include "tools/zolvik_dict/dict_tool.h"
