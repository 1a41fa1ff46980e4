#pragma once

// The display fonts keep the names that settings files and the captions use ("ＭＳ 明朝",
// "ＭＳ Ｐ明朝", "Times New Roman"); these make Qt draw them with fonts that are installed.
void InstallFontSubstitutes();
