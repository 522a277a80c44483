#pragma once

#include "conversions.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace dimvaro {

// The program's one window, "Form1": three pages on a tab strip, the
// centimetres-to-pixels and pixels-to-centimetres commands, and the
// instructions.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(Separators separators, QWidget *parent = nullptr);

    // Shows the window at the centre of its screen.
    void showCentred();

    // How a command reports entries it cannot use. By default a modal
    // message box; tests put their own here.
    using ErrorReporter = std::function<void(QWidget *window)>;
    void setErrorReporter(ErrorReporter reporter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createPageKeys();
    void setFocusOrder();
    void setAccessibleNames();
    void setLabelBuddies();
    void applyPageVisibility(int pageIndex);

    // Event handlers.
    void onLoad();
    void onPageChanged();
    void onEntryChanged();
    void onEntryReturnPressed();
    void onNextPageKey();
    void onPreviousPageKey();
    void onCommand1Clicked();
    void onCommand2Clicked();

    void clearBoxes(std::initializer_list<QLineEdit *> boxes);
    void reportBadEntries();

    template<typename T>
    T *control(const char *name) const;

    const Separators m_separators;
    ErrorReporter m_reportError;

    QTabWidget *m_pages = nullptr;
    QLineEdit *m_text1 = nullptr, *m_text2 = nullptr, *m_text3 = nullptr, *m_text4 = nullptr,
              *m_text5 = nullptr, *m_text6 = nullptr, *m_text7 = nullptr, *m_text8 = nullptr,
              *m_text9 = nullptr, *m_text10 = nullptr;
    QPushButton *m_command1 = nullptr, *m_command2 = nullptr;
    QLabel *m_label10 = nullptr, *m_label11 = nullptr, *m_label12 = nullptr, *m_label13 = nullptr;
};

// Shows the message for entries a command cannot use: modal, one OK button.
void showBadEntriesMessage(QWidget *window);

// The style's light palette, which the window and its message box keep
// whatever the desktop's colours: the window's own colours need a light
// background.
QPalette lightPalette(const QWidget *widget);

// The separators of a locale's numbers.
Separators separatorsOf(const QLocale &locale);

} // namespace dimvaro
