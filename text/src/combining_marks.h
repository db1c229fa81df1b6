// Which characters Unicode composition may join to the character before them: those with no
// NFC boundary before them (combining marks, and the vowel signs, jamo and voicing marks that
// compose with what precedes them). ICU answers this itself; Windows has no call for it, so
// its code page 936 writing reads it from this table.
#pragma once

namespace quorvane {

// Whether composition (NFC) may join codePoint to the character before it.
bool JoinsPreviousInComposition(char32_t codePoint);

}  // namespace quorvane
