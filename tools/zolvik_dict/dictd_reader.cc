#include "tools/zolvik_dict/dictd_reader.h"
