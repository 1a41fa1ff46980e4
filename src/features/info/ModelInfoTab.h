#pragma once

#include <QWidget>
#include <array>

class LinkPanel;
class ModelInfoDisplay;
class QGroupBox;
class QLabel;
class QPushButton;
class Shape;

// The Model Information tab: identity labels, "Get Information" and the DIP switch display.
// Captions come from the main window's caption table.
class ModelInfoTab final : public QWidget {
    Q_OBJECT
public:
    ModelInfoTab(ModelInfoDisplay& display, LinkPanel& panel, QWidget* parent = nullptr);

Q_SIGNALS:
    void GetInformationClicked();

private:
    void ShowDisplay();
    void ShowPanel();

    ModelInfoDisplay& m_display;
    LinkPanel& m_panel;
    std::array<QLabel*, 10> m_captions{};
    std::array<QLabel*, 10> m_values{};
    std::array<Shape*, 16> m_marks{};
    std::array<QLabel*, 8> m_switchNumbers{};
    QGroupBox* m_dipFrame = nullptr;
};
