#pragma once

#include <span>

class QWidget;
struct AppState;

// The main window's captions in either language: the caption tables, the enable/disable
// legend of the Printer Customization tab and its "Japanese" page, which only Japanese shows.
void ApplyJapaneseCaptions(QWidget* window);
void ApplyEnglishCaptions(QWidget* window);

// The display font (DisplayFontName, and DisplayFontSize for the main tab strip's captions) on
// the window and the controls that take it. Only the family changes on the controls, so a
// larger font never pushes a control out of its tab.
void ApplyDisplayFont(QWidget* window, const AppState& state);

// The controls that take the display font, indexed arrays written out ("LblCVComment(3)").
[[nodiscard]] std::span<const char* const> DisplayFontControlGroups();

// The caption of "Font Name" in the View menu: the display font's name behind an arrow.
inline constexpr char kFontNameCaptionPrefix[] = "     >>>>>  ";
