/*
 * Puts the Printer Customization tab together and routes its signals to the operations. The tab
 * and the operations are given the same form and list objects, which this class owns. Group
 * presses and list commands go through the context's `run`, whereas selecting an entry calls the
 * operations directly.
 */
#include "features/printer_custom/PrinterCustomFeature.h"

#include "features/printer_custom/PrinterCustomTab.h"
#include "session/Session.h"

// Members are built in the order the header declares them: the list takes the session from
// m_context, and m_pc takes the form and the list. Moving m_pc above them would hand it objects
// not yet constructed.
PrinterCustomFeature::PrinterCustomFeature(const FeatureContext& context,
                                           CustomizedValueLists& registerBoxes)
    : m_context(context),
      m_list(m_context.session.state),
      m_pc(m_context.session, m_form, m_list, &registerBoxes) {
    m_tab = new PrinterCustomTab(m_form, m_list);
    // A function instead of a value, so that the language is read from the state at each call and
    // a later change is seen.
    m_tab->japanese = [this] { return m_context.session.state.Language; };
    connect(m_tab, &PrinterCustomTab::GroupPressed, this,
            [this](int n) { m_context.run([this, n] { m_pc.PressGroup(n); }); });
    connect(m_tab, &PrinterCustomTab::EntrySelected, this,
            [this](int index) { m_pc.Select(index); });
    connect(m_tab, &PrinterCustomTab::CommandClicked, this,
            [this](PrinterCustomTab::ListCommand command) {
                // The command is captured by value, so the inner function does not depend on the
                // handler's parameter.
                m_context.run([this, command] {
                    using Command = PrinterCustomTab::ListCommand;
                    // There is no default case: a command added to ListCommand does nothing until
                    // it gets a case here.
                    switch (command) {
                        case Command::Up:
                            // Up and Down share Move; the sign gives the direction.
                            m_pc.Move(-1);
                            break;
                        case Command::Down:
                            m_pc.Move(1);
                            break;
                        case Command::Delete:
                            m_pc.Delete();
                            break;
                        case Command::Clear:
                            m_pc.Clear();
                            break;
                        case Command::Send:
                            m_pc.Send();
                            break;
                        case Command::InitialView:
                            m_pc.InitialView();
                            break;
                        case Command::RegisterInitial:
                            m_pc.RegisterInitial();
                            break;
                        case Command::ReturnInitial:
                            m_pc.ReturnInitial();
                            break;
                        case Command::ClearPrinter:
                            m_pc.ClearPrinter();
                            break;
                    }
                });
            });
}

// Set in the constructor and not changed afterwards, so the same widget is returned each time.
QWidget* PrinterCustomFeature::Tab() const {
    return m_tab;
}
