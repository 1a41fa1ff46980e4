/*
 * Draws box lines, blocks, shades and simple shapes dot by dot at the exact cell size asked for,
 * so that lines and blocks reach the cell edges and join their neighbours. A character is first
 * looked up in the table of box arms, then matched against code ranges with a formula each; one
 * found in neither gives a null pointer. All shapes are painted on a clipping canvas whose bitmap
 * is handed over at the end. Scaling an existing bitmap to another cell size is a separate step
 * that shares none of this.
 */
#include "paper/DrawnGlyphs.h"

#include <algorithm>

namespace {

// A box drawing's arms: up, down, left, right; 0 none, 1 light, 2 double.
struct Arms {
    char32_t unicode;
    std::uint8_t up, down, left, right;
};
// Each entry gives a weight to all four arms, so mixed corners need no code of their own: 0x2552
// is a light arm down and a double arm right.
constexpr Arms kBoxes[] = {
    {0x2500, 0, 0, 1, 1},
    {0x2502, 1, 1, 0, 0},
    {0x250C, 0, 1, 0, 1},
    {0x2510, 0, 1, 1, 0},
    {0x2514, 1, 0, 0, 1},
    {0x2518, 1, 0, 1, 0},
    {0x251C, 1, 1, 0, 1},
    {0x2524, 1, 1, 1, 0},
    {0x252C, 0, 1, 1, 1},
    {0x2534, 1, 0, 1, 1},
    {0x253C, 1, 1, 1, 1},
    {0x2550, 0, 0, 2, 2},
    {0x2551, 2, 2, 0, 0},
    {0x2552, 0, 1, 0, 2},
    {0x2553, 0, 2, 0, 1},
    {0x2554, 0, 2, 0, 2},
    {0x2555, 0, 1, 2, 0},
    {0x2556, 0, 2, 1, 0},
    {0x2557, 0, 2, 2, 0},
    {0x2558, 1, 0, 0, 2},
    {0x2559, 2, 0, 0, 1},
    {0x255A, 2, 0, 0, 2},
    {0x255B, 1, 0, 2, 0},
    {0x255C, 2, 0, 1, 0},
    {0x255D, 2, 0, 2, 0},
    {0x255E, 1, 1, 0, 2},
    {0x255F, 2, 2, 0, 1},
    {0x2560, 2, 2, 0, 2},
    {0x2561, 1, 1, 2, 0},
    {0x2562, 2, 2, 1, 0},
    {0x2563, 2, 2, 2, 0},
    {0x2564, 0, 1, 2, 2},
    {0x2565, 0, 2, 1, 1},
    {0x2566, 0, 2, 2, 2},
    {0x2567, 1, 0, 2, 2},
    {0x2568, 2, 0, 1, 1},
    {0x2569, 2, 0, 2, 2},
    {0x256A, 1, 1, 2, 2},
    {0x256B, 2, 2, 1, 1},
    {0x256C, 2, 2, 2, 2},
    // The rounded corners as corners; the half lines.
    {0x256D, 0, 1, 0, 1},
    {0x256E, 0, 1, 1, 0},
    {0x256F, 1, 0, 1, 0},
    {0x2570, 1, 0, 0, 1},
    {0x2574, 0, 0, 1, 0},
    {0x2575, 1, 0, 0, 0},
    {0x2576, 0, 0, 0, 1},
    {0x2577, 0, 1, 0, 0},
};

// A blank canvas that owns its bitmap until Take moves it out; after that the cell must not be
// used, as even Width reads through the pointer.
class Cell {
public:
    explicit Cell(CellSize size) : m_bitmap(std::make_unique<CellBitmap>()) {
        m_bitmap->width = size.width;
        m_bitmap->height = size.height;
        m_bitmap->dots.assign(std::size_t(size.width * size.height), 0);
    }
    [[nodiscard]] int Width() const { return m_bitmap->width; }
    [[nodiscard]] int Height() const { return m_bitmap->height; }
    // Dots outside the cell are dropped, which lets shapes overshoot: the diagonals count on it at
    // the left and right edges.
    void Set(int x, int y) {
        if (x >= 0 && x < Width() && y >= 0 && y < Height()) {
            m_bitmap->dots[std::size_t(y * Width() + x)] = 1;
        }
    }
    // Columns [x0, x1) of rows [y0, y1).
    void Fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                Set(x, y);
            }
        }
    }
    std::unique_ptr<CellBitmap> Take() { return std::move(m_bitmap); }

private:
    std::unique_ptr<CellBitmap> m_bitmap;
};

// The bands a line of `weight` covers across the centre `centre`: a light line is `thickness`
// dots, a double one two such lines beside where the light one would be.
struct Band {
    int from, to;
};
// `out` needs room for two bands. With centre 6 and thickness 2, a light line covers [5, 7) and a
// double one [3, 5) and [7, 9), leaving the light line's place empty. Weight 0 returns 0, so the
// caller's loop draws nothing.
int Bands(int centre, int thickness, int weight, Band* out) {
    const int lo = centre - thickness / 2;
    const int hi = lo + thickness;
    if (weight == 1) {
        out[0] = {lo, hi};
        return 1;
    }
    if (weight == 2) {
        out[0] = {lo - thickness, lo};
        out[1] = {hi, hi + thickness};
        return 2;
    }
    return 0;
}

// In a 12 x 24 cell the light corner 0x250C has its right arm on columns 5-11 of rows 11-12 and
// its down arm on columns 5-6 of rows 11-23. Had both begun at the centre (6, 12), the dot at
// column 5, row 11 would be missing from the corner.
std::unique_ptr<CellBitmap> Box(const Arms& arms, CellSize size) {
    Cell cell(size);
    // Taken from the width for both directions, so horizontal and vertical lines are equally
    // thick; at least one dot, or narrow cells would lose their lines.
    const int t = std::max(1, size.width / 6);
    const int cx = size.width / 2;
    const int cy = size.height / 2;
    // Where the crossing line's outer edges are: a horizontal arm reaches over the vertical
    // line, and the other way round, so that corners and crossings close.
    const int vertical = std::max(arms.up, arms.down);
    const int horizontal = std::max(arms.left, arms.right);
    // These edges must agree with what Bands returns: at centre 6 and thickness 2 a double line
    // gives 3 and 9, the outer limits of its two bands.
    const int vLo = cx - t / 2 - (vertical == 2 ? t : 0);
    const int vHi = cx - t / 2 + t + (vertical == 2 ? t : 0);
    const int hLo = cy - t / 2 - (horizontal == 2 ? t : 0);
    const int hHi = cy - t / 2 + t + (horizontal == 2 ? t : 0);
    Band bands[2];
    // With no crossing line an arm ends at the centre: a half line stops there, and in a full line
    // the left and right arms meet without a gap.
    for (int i = 0, n = Bands(cy, t, arms.left, bands); i < n; ++i) {
        cell.Fill(0, bands[i].from, vertical != 0 ? vHi : cx, bands[i].to);
    }
    for (int i = 0, n = Bands(cy, t, arms.right, bands); i < n; ++i) {
        cell.Fill(vertical != 0 ? vLo : cx, bands[i].from, size.width, bands[i].to);
    }
    for (int i = 0, n = Bands(cx, t, arms.up, bands); i < n; ++i) {
        cell.Fill(bands[i].from, 0, bands[i].to, horizontal != 0 ? hHi : cy);
    }
    for (int i = 0, n = Bands(cx, t, arms.down, bands); i < n; ++i) {
        cell.Fill(bands[i].from, horizontal != 0 ? hLo : cy, bands[i].to, size.height);
    }
    return cell.Take();
}

}  // namespace

std::unique_ptr<CellBitmap> DrawnGlyph(char32_t unicode, CellSize size) {
    for (const Arms& arms : kBoxes) {
        if (arms.unicode == unicode) {
            return Box(arms, size);
        }
    }
    Cell cell(size);
    const int w = size.width;
    const int h = size.height;
    if (unicode >= 0x2581 && unicode <= 0x2588) {  // lower eighths up to the full block
        // Multiplying before dividing keeps the full block exact: 8 eighths give all `h` rows.
        // With 24 rows, 0x2583 fills the lowest 9.
        cell.Fill(0, h - h * int(unicode - 0x2580) / 8, w, h);
    } else if (unicode >= 0x2589 && unicode <= 0x258F) {  // left seven eighths down to one
        cell.Fill(0, 0, w * int(0x2590 - unicode) / 8, h);
    } else if (unicode == 0x2580) {  // upper half
        cell.Fill(0, 0, w, h / 2);
    } else if (unicode == 0x2590) {  // right half
        // Starts where the left half block 0x258C ends, so the two fill an odd width together: of
        // 13 columns, 0-5 and 6-12.
        cell.Fill(w / 2, 0, w, h);
    } else if (unicode == 0x2594) {  // upper eighth
        cell.Fill(0, 0, w, h / 8);
    } else if (unicode == 0x2595) {  // right eighth
        cell.Fill(w - w / 8, 0, w, h);
    } else if (unicode >= 0x2591 && unicode <= 0x2593) {  // light, medium and dark shade
        const int shade = int(unicode - 0x2590);          // 1, 2, 3 quarters of the dots
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The y / 2 term shifts every second pair of rows by one column, so the sparse
                // dots are staggered: the light shade sets even columns in row 0 and odd ones in
                // row 2. The dark shade leaves out place 3, odd columns in row 1 and even ones in
                // row 3.
                const int place = (y % 2) * 2 + (x + y / 2) % 2;  // 0-3 over each 2 x 2 square
                if ((shade == 1 && place == 0) || (shade == 2 && (x + y) % 2 == 0) ||
                    (shade == 3 && place != 3)) {
                    cell.Set(x, y);
                }
            }
        }
    } else if (unicode == 0x25A0) {  // black square
        // Measured from the width alone, so it stays square in a tall cell: 12 x 24 gives side 8,
        // columns 2-9 of rows 8-15.
        const int side = w * 2 / 3;
        cell.Fill((w - side) / 2, (h - side) / 2, (w - side) / 2 + side, (h - side) / 2 + side);
    } else if (unicode >= 0x25E2 && unicode <= 0x25E5) {  // the corner triangles
        // The two flags say in which corner the right angle sits.
        const bool right = unicode == 0x25E2 || unicode == 0x25E5;
        const bool lower = unicode == 0x25E2 || unicode == 0x25E3;
        for (int y = 0; y < h; ++y) {
            const int fromEdge = lower ? y + 1 : h - y;  // rows filled grow towards the base
            // Rounded up so that the tip keeps a dot: with 12 x 24 the first row is 1 wide and the
            // base row the full 12.
            const int width = (fromEdge * w + h - 1) / h;
            cell.Fill(right ? w - width : 0, y, right ? w : width, y + 1);
        }
    } else if (unicode >= 0x2571 && unicode <= 0x2573) {  // the diagonals and their cross
        for (int y = 0; y < h; ++y) {
            const int x = y * w / h;
            // Both tests are by exclusion, so the cross 0x2573 passes each and gets both strokes.
            // This one mirrors the other: columns x and x + 1 become w - 1 - x and w - 2 - x.
            if (unicode != 0x2572) {
                cell.Fill(w - 1 - x - 1, y, w - x, y + 1);
            }
            if (unicode != 0x2571) {
                cell.Fill(x, y, x + 2, y + 1);
            }
        }
    } else if (unicode == 0x25CF || unicode == 0x25CB) {  // black and white circle
        const int r = w / 2 - 1;
        const int cx2 = w - 1;  // twice the centre, so that odd widths centre too
        const int cy2 = h - 1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Distances are doubled to match the doubled centre, hence the factor 4 on the
                // squared radii. At width 12, r is 5 and the ring takes d from 60 to 100; in the
                // row just above the middle of 24 rows that leaves columns 1 and 10.
                const int dx = 2 * x - cx2;
                const int dy = 2 * y - cy2;
                const int d = dx * dx + dy * dy;
                const bool inside = d <= 4 * r * r;
                const bool ring = d >= 4 * (r - 1) * (r - 1) - 4;
                if (inside && (unicode == 0x25CF || ring)) {
                    cell.Set(x, y);
                }
            }
        }
    } else {
        return nullptr;
    }
    return cell.Take();
}

// Each target dot copies one source dot, with no blending. Widening 8 columns to 12 repeats some
// (0, 0, 1, 2, 2, 3, ...); narrowing 12 to 8 skips columns 2, 5, 8 and 11. `glyph.dots` must hold
// width times height entries.
CellBitmap Resized(const CellBitmap& glyph, CellSize cell) {
    CellBitmap out;
    out.width = cell.width;
    out.height = cell.height;
    out.dots.assign(std::size_t(cell.width * cell.height), 0);
    // An empty source has no dot to copy, so the cell stays blank.
    if (glyph.width <= 0 || glyph.height <= 0) {
        return out;
    }
    for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
            // The source row must be divided out before it is multiplied by the glyph's width;
            // otherwise the index would land in the middle of rows.
            out.dots[std::size_t(y * cell.width + x)] = glyph.dots[std::size_t(
                y * glyph.height / cell.height * glyph.width + x * glyph.width / cell.width)];
        }
    }
    return out;
}
