/*
 * Stores one type's texts: the label in a fixed field that cuts what does not fit, the key as a
 * heap copy of its own.
 */
#include "effects/engine/EffectTypeRecord.h"

#include <cstring>

EffectTypeRecord::~EffectTypeRecord() { delete[] key; }

void EffectTypeRecord::Fill(const char* text, int16_t reservedValue, int16_t width, const char* keyText) {
    label[0] = '\0';
    AppendToLabel(text);
    reserved = reservedValue;
    keyWidth = width;
    delete[] key;
    // A null key becomes an empty string, so key is never null after Fill.
    const char* source = keyText ? keyText : "";
    const size_t length = std::strlen(source);
    key = new char[length + 1];
    std::memcpy(key, source, length + 1);
    filled = 1;
}

void EffectTypeRecord::AppendToLabel(const char* text) {
    if (!text) return;
    // One byte stays reserved for the terminator, so at most 255 characters fit.
    size_t used = std::strlen(label);
    while (*text && used + 1 < sizeof(label)) label[used++] = *text++;
    label[used] = '\0';
}
