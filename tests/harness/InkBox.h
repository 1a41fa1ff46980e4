#pragma once

#include <algorithm>

#include "paper/Paper.h"

// The box of inked dots on a paper roll: first and last column and row; all -1 when blank.
struct Box {
    int left = -1, right = -1, top = -1, bottom = -1;
    [[nodiscard]] int Width() const { return right - left + 1; }
    [[nodiscard]] int Height() const { return bottom - top + 1; }
    friend bool operator==(const Box&, const Box&) = default;
};

// Of the rows from `fromRow` up to `toRow` (-1: the roll's end).
inline Box InkBox(const PaperRoll& roll, int fromRow = 0, int toRow = -1) {
    Box box;
    toRow = toRow < 0 ? roll.Rows() : std::min(toRow, roll.Rows());
    for (int y = fromRow; y < toRow; ++y) {
        for (int x = 0; x < PaperRoll::kDots; ++x) {
            if (!roll.Dot(x, y)) {
                continue;
            }
            box.left = box.left < 0 ? x : std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = box.top < 0 ? y : box.top;
            box.bottom = y;
        }
    }
    return box;
}
