#pragma once

enum class TextAlignment { Left, Centre };

// Where a cell's text starts, for a cell from left to right (right edge
// exclusive). Centred text takes the 2-pixel inset off before halving, and the
// halving rounds toward zero, so text wider than its cell starts left of it.
constexpr int cellTextX(int left, int right, int textWidth, TextAlignment alignment)
{
    if (alignment == TextAlignment::Left)
        return left + 2;
    return left + (right - left - textWidth - 2) / 2;
}

constexpr int cellTextY(int top)
{
    return top + 2;
}
