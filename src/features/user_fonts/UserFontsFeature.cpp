/*
 * Ties the User Fonts tab, the menu actions and the printer and file operations to one editor
 * model. Button clicks and menu triggers go through m_context.run to the operations or the model,
 * and the model's Changed signal comes back to enable or disable the Paste action.
 */
#include "features/user_fonts/UserFontsFeature.h"

#include <QAction>
#include <utility>

#include "features/user_fonts/UserFontsTab.h"
#include "session/Session.h"

// Members are built in declaration order: m_editor needs the session in m_context, and m_fonts,
// made by its default initialiser, needs both.
UserFontsFeature::UserFontsFeature(const FeatureContext& context)
    : m_context(context), m_editor(m_context.session.state) {
    m_tab = new UserFontsTab(m_editor);
    connect(m_tab, &UserFontsTab::ClearClicked, this,
            [this] { m_context.run([this] { m_fonts.ClearFont(); }); });
    connect(m_tab, &UserFontsTab::RegisterClicked, this,
            [this] { m_context.run([this] { m_fonts.RegisterFont(); }); });

    // The font data items work on the font shown, so they show the User Fonts tab first.
    const std::pair<const char*, void (UserFontOperations::*)()> fontItems[] = {
        {"MnuFileReadFont", &UserFontOperations::ReadFontData},
        {"MnuFileSaveFont", &UserFontOperations::SaveFontData},
    };
    for (const auto& [name, handler] : fontItems) {
        // The lambda holds its own copy of the handler, because it outlives the local table.
        connect(m_context.action(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] {
                    m_context.run([this, handler] {
                        m_context.showTab(m_tab);
                        (m_fonts.*handler)();
                    });
                });
    }
    for (const EditMenuItem& item : kEditMenuItems) {
        connect(m_context.action(QString::fromLatin1(item.action)), &QAction::triggered, this,
                [this, handler = item.handler] {
                    // A shortcut reaches its entry even while the Edit menu is disabled.
                    if (m_context.tabShown(m_tab)) {
                        m_context.run([this, handler] { (m_editor.*handler)(); });
                    }
                });
    }
    // Paste follows the model only from the first Changed on; connecting does not itself set the
    // action.
    connect(&m_editor, &UserFontEditor::Changed, this, [this] {
        m_context.action(QStringLiteral("MnuEditPaste"))->setEnabled(m_editor.PasteEnabled());
    });
}

QWidget* UserFontsFeature::Tab() const {
    return m_tab;
}
