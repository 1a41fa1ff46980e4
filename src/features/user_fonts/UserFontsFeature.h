#pragma once

#include <QObject>

#include "features/user_fonts/UserFontEditor.h"
#include "features/user_fonts/UserFontOperations.h"
#include "widgets/FeatureContext.h"

class QWidget;
class UserFontsTab;

// The User Fonts tab, the File menu's font data items and the Edit menu's entries.
class UserFontsFeature final : public QObject {
public:
    explicit UserFontsFeature(const FeatureContext& context);

    [[nodiscard]] QWidget* Tab() const;
    [[nodiscard]] UserFontEditor& Editor() { return m_editor; }

private:
    FeatureContext m_context;
    UserFontEditor m_editor;
    UserFontOperations m_fonts{m_context.session, m_editor};
    UserFontsTab* m_tab = nullptr;
};
