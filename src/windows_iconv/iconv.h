// iconv for the Windows build, on top of the system's code pages
// (MultiByteToWideChar; GB18030 is code page 54936). Debian ships no iconv
// for MinGW, and the Windows converters are the ones the exporting
// programs themselves write with, so the readers keep their one iconv-based
// implementation on both systems.
//
// Only what the program asks of iconv: conversion to UTF-8 of a whole
// buffer. A call converts all of the input or nothing: E2BIG leaves the
// input untouched for a retry with more room, EILSEQ reports a byte
// sequence the code page rejects. Stateless, so a flush call (NULL input)
// returns 0.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* iconv_t;

iconv_t iconv_open(const char* tocode, const char* fromcode);
size_t iconv(iconv_t descriptor, char** in, size_t* in_left, char** out, size_t* out_left);
int iconv_close(iconv_t descriptor);

#ifdef __cplusplus
}
#endif
