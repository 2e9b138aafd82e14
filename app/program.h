#ifndef ZOLVIK_APP_PROGRAM_H_
#define ZOLVIK_APP_PROGRAM_H_

#endif
