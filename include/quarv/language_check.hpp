// Stops a compilation below the language standard quarv's public headers need, with one
// clear message instead of many errors from deep inside the headers.
//
//   #include "quarv/language_check.hpp"  // first include of every public header
//   g++ -std=c++14 t.cpp  ->  error: #error "quarv needs C++17 or later (...)"
#pragma once

#if !defined(__cplusplus) || __cplusplus < 201703L
#error "quarv needs C++17 or later (compile with -std=c++17 or a newer standard; the library itself is built as C++20)"
// #error lets the compiler go on and report every later line of the headers; a missing
// include ends the compilation at once, and its name repeats the reason.
#include <quarv needs C++17 or later>
#endif
