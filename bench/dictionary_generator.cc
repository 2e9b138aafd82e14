#include "bench/dictionary_generator.h"
