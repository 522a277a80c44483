#pragma once

// The windows' dialogs: the error message, the question before a file is
// written, the notice after, and the file dialog of Ctrl+O. Each window
// holds them as functions, which tests replace with their own.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace dimvaro {

// How the window reports what it cannot use: a command's entries, or an
// image.
using ErrorReporter = std::function<void(QWidget *window, const QString &message)>;
// How the window asks before it writes into a file (true: yes).
using Question = std::function<bool(QWidget *window, const QString &question)>;
// How the window tells what it wrote.
using NoticeReporter = std::function<void(QWidget *window, const QString &message)>;
// How Ctrl+O asks for images: the paths chosen, one or more, or none. It
// opens in the folder given and offers the filters given (";;" between
// them).
using FileChooser = std::function<QStringList(QWidget *window, const QString &folder, const QString &filters)>;

// The file dialog's filters: the image types read, and every file.
QString imageFileFilters();

// The message for entries a command cannot use.
QString badEntriesMessage();

// Shows an error message over the window: modal, titled "Dimvaro - Errore",
// one OK button.
void showErrorMessage(QWidget *window, const QString &message);

// Asks a question over the window: modal, titled "Dimvaro", Sì and No, No
// the default. True for Sì.
bool askQuestion(QWidget *window, const QString &question);

// Tells the user something over the window: modal, titled "Dimvaro", one OK
// button.
void showNotice(QWidget *window, const QString &message);

// Asks for one image or more with Qt's file dialog.
QStringList chooseImageFiles(QWidget *window, const QString &folder, const QString &filters);

// The dialogs one window uses: by default those above.
struct Dialogs
{
    ErrorReporter reportError = &showErrorMessage;
    Question ask = &askQuestion;
    NoticeReporter notify = &showNotice;
    FileChooser chooseFile = &chooseImageFiles;
};

} // namespace dimvaro
