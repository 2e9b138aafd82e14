#include "ui/main/word_edit.h"
