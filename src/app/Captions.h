#pragma once

#include <QString>
#include <span>

class QWidget;

// The caption of one control, by its control name. Tab captions are named after the tab strip
// and the tab index ("SSTabMain(2)").
struct Caption {
    const char* control;
    const char* text;
};

// Sets every caption of `captions` on the control of that name below `window` (the window
// itself when the name is the window's own).
void ApplyCaptions(QWidget* window, std::span<const Caption> captions);

// The caption a control shows now (window title, menu title, action or button text, label,
// frame title, tab text); null when no control has the name.
[[nodiscard]] QString CaptionOf(QWidget* window, const QString& name);

// The English captions of the main window, set again by every switch to English.
[[nodiscard]] std::span<const Caption> MainEnglishCaptions();

// The Japanese captions of the main window; each of these controls has an English caption.
[[nodiscard]] std::span<const Caption> MainJapaneseCaptions();

// Captions of the main window that only the design sets.
[[nodiscard]] std::span<const Caption> MainDesignOnlyCaptions();
