// Numbers in the decimal form of escape-sequence parameters, written and
// counted without the C library's formatting (on the renderer's every move).
#pragma once

// How many digits `value` (not negative) has.
constexpr int DecimalDigits(int value) {
    int digits = 1;
    for (; value >= 1000; value /= 1000) {
        digits += 3;
    }
    return digits + (value >= 10 ? 1 : 0) + (value >= 100 ? 1 : 0);
}

// Writes the digits of `value` (not negative) at `out`; returns how many.
constexpr int WriteDecimal(int value, char* out) {
    const int count = DecimalDigits(value);
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return count;
}
