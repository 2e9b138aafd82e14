#include "ui/main/word_grid.h"
