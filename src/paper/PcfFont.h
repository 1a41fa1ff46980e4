#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

// One glyph of a bitmap font: its ink box (width x height dots, one byte per dot, rows from the
// top) placed against the font's baseline.
struct PcfGlyph {
    int width = 0;    // ink columns
    int height = 0;   // ink rows
    int left = 0;     // ink's first column, from the glyph origin
    int ascent = 0;   // ink rows above the baseline
    int advance = 0;  // the character cell's width
    std::vector<std::uint8_t> dots;

    [[nodiscard]] bool Dot(int x, int y) const { return dots[std::size_t(y * width + x)] != 0; }
};

// A font in the X11 PCF format (optionally gzip-compressed, as Debian's X11 font packages ship
// it), taken whole into memory. Glyphs are found by their encoding: byte1 * 256 + byte2 for the
// two-byte fonts (JIS X 0208), the character code for the others.
class PcfFont {
public:
    // Reads the file; false with a reason in *error when it cannot be used.
    bool Load(const QString& path, QString* error = nullptr);
    // The same from the file's bytes (gzip or plain).
    bool LoadBytes(const QByteArray& bytes, QString* error = nullptr);

    [[nodiscard]] bool IsLoaded() const { return !m_glyphs.empty(); }
    [[nodiscard]] const PcfGlyph* Glyph(std::uint32_t encoding) const;
    [[nodiscard]] int Ascent() const { return m_ascent; }
    [[nodiscard]] int Descent() const { return m_descent; }
    [[nodiscard]] std::size_t GlyphCount() const { return m_glyphs.size(); }

private:
    bool Read(const QByteArray& raw, QString* error);

    int m_ascent = 0;
    int m_descent = 0;
    std::vector<PcfGlyph> m_glyphs;
    std::unordered_map<std::uint32_t, std::uint32_t> m_byEncoding;  // encoding -> glyph index
};

// The bytes of a gzip stream unpacked; empty when they are not one (or are damaged).
[[nodiscard]] QByteArray Gunzip(const QByteArray& bytes);
