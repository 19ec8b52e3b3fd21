// The interface between the label text rasteriser (label_text_qt.cpp, built as the
// loadable module libkestrel_text.so) and the program, which loads it on first use so
// that a program that writes no label never loads the GUI toolkit.
//
// Plain C across the boundary: the module and the program may each carry their own C++
// runtime. Every buffer the module hands out is released with kestrel_text_free. Texts
// are UTF-8; lists of names are joined by newlines.
#pragma once

#include <cstddef>

extern "C" {

struct KestrelTextFont {
    const char* face;
    int height;
    int width;
    int escapement;
    int weight;
    int italic;
    int underline;
    int strikeOut;
};

// 0 when no font can be made.
int kestrel_text_measure(const KestrelTextFont* font, const char* text, std::size_t length,
                         int* width, int* height);
// The coverage mask (one byte per pixel, 1 for text), its size and the text's reference
// point in it; 0 for an empty text or when no font can be made.
int kestrel_text_render(const KestrelTextFont* font, const char* text, std::size_t length,
                        unsigned char** mask, int* width, int* height, int* originX, int* originY);
// The installed families; null when fonts are unavailable.
char* kestrel_text_families();
// The family's name as it is to be reported, or null when none answers to it.
char* kestrel_text_find_family(const char* name);
void kestrel_text_free(void* buffer);
// Makes the application object fonts need when there is none; 0 when another kind exists.
int kestrel_text_make_application();

using KestrelTextMeasure = decltype(&kestrel_text_measure);
using KestrelTextRender = decltype(&kestrel_text_render);
using KestrelTextFamilies = decltype(&kestrel_text_families);
using KestrelTextFindFamily = decltype(&kestrel_text_find_family);
using KestrelTextFree = decltype(&kestrel_text_free);
using KestrelTextMakeApplication = decltype(&kestrel_text_make_application);
}
