// A small shared library for the library-call tests: integers, doubles and texts in and
// out, and a function that writes into the text it is given.
#include <cctype>
#include <cstdio>
#include <cstring>

extern "C" {

int kt_subtract(int a, int b) {
    return a - b;
}

int kt_seventy_thousand() {
    return 70000;
}

double kt_scale(double value, int times) {
    return value * times;
}

// Writes the text's upper-case form into the text itself and hands it back.
char* kt_upcase(char* text) {
    for (char* p = text; *p; ++p)
        *p = char(std::toupper((unsigned char)*p));
    return text;
}

static char gLast[64];
const char* kt_last_filled() {
    return gLast;
}
void kt_remember(const char* text) {
    std::snprintf(gLast, sizeof gLast, "%s", text);
}

static int gCalls = 0;
void kt_count() {
    ++gCalls;
}
int kt_calls() {
    return gCalls;
}

const char* kt_long_text() {
    static char text[401];
    std::memset(text, 'x', 400);
    return text;
}
}
