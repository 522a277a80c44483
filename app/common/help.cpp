// The help window and its text.
#include "help.h"

#include "lightpalette.h"
#include "logo.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace dimvaro {
namespace {

// The HTML is a raw literal, so it can span lines and keep its quotes and apostrophes. It holds
// accented letters, which is why showHelp decodes it with fromUtf8.
const char helpText[] = R"(
<h3>Aprire un'immagine</h3>
<p>Trascinate il file sulla finestra, oppure premete <b>Ctrl+O</b> e sceglietelo.
La pagina <b>Da pixel a cm</b> (o <b>Da pixel a dpi</b>, se è quella aperta) si riempie
con la larghezza e l'altezza in pixel e con la risoluzione che il file dichiara.
Il programma legge solo l'intestazione del file, mai i pixel.</p>

<h3>Scrivere la risoluzione nel file</h3>
<p>Con l'immagine aperta, <b>Scrivi nel file</b> (<b>Ctrl+S</b>) fa dichiarare al file la
risoluzione della pagina: su <b>Da pixel a cm</b> quella in «Risoluzione», su
<b>Da pixel a dpi</b> quella a cui l'immagine entra tutta nel formato, in dpi interi
arrotondati per eccesso. Prima di scrivere il programma vi chiede conferma; i pixel
non cambiano. Quando il file non può contenere una risoluzione (un GIF, per esempio)
il pulsante è disattivato e il suo suggerimento dice perché.</p>

<h3>L'elenco delle immagini</h3>
<p>Trascinate più file o una cartella sulla finestra, oppure usate <b>Aggiungi…</b> e
<b>Aggiungi cartella…</b> in <b>Elenco immagini</b>: ogni immagine ha una riga con i
pixel, la risoluzione dichiarata e la misura di stampa. Un file già nell'elenco viene
letto di nuovo.</p>
<p>Scegliete un <b>Formato</b> (o <b>Personalizzato</b>, con larghezza e altezza in
centimetri) per vedere le risoluzioni <b>Intera</b> e <b>Riempie</b> con il loro
giudizio; con <b>Mostra</b> vedete solo le immagini insufficienti, o quelle che non si
leggono. Un clic su un'intestazione ordina le righe.</p>
<p><b>Invio</b> o un doppio clic apre l'immagine nella finestra principale, sulla
pagina <b>Da pixel a dpi</b> con il formato dell'elenco; il tasto destro su una riga
offre <b>Apri</b>, <b>Mostra nella cartella</b>, <b>Copia percorso</b> e <b>Togli
dall'elenco</b>. <b>Scrivi la risoluzione…</b> scrive in più file insieme;
<b>Salva elenco…</b> salva le righe mostrate in una tabella CSV. <b>Esc</b> ferma la
lettura o la scrittura dopo il file in corso.</p>
)";

} // namespace

void showHelp(QWidget *window)
{
    // Only direct children are searched, under the object name set below. A second F1 on the same
    // window therefore finds the dialog it made before, so each window has at most one help.
    // Changing either name would make a new dialog on every call.
    auto *help = window->findChild<QDialog *>(QStringLiteral("help"), Qt::FindDirectChildrenOnly);
    if (!help) {
        help = new QDialog(window);
        help->setObjectName(QStringLiteral("help"));
        help->setWindowTitle(QStringLiteral("Guida rapida - Dimvaro"));
        help->setWindowIcon(logoIcon());
        // It takes the same light colours as the message boxes, so the text stays readable under a
        // dark desktop theme.
        help->setPalette(lightPalette());
        // Not modal: the user can keep working in the window while the help stays open.
        help->setModal(false);
        auto *text = new QTextBrowser(help);
        text->setObjectName(QStringLiteral("helpText"));
        text->setAccessibleName(QStringLiteral("Guida rapida"));
        text->setHtml(QString::fromUtf8(helpText));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, help);
        buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Chiudi"));
        // The Close button has the reject role, so it emits rejected. close() only hides the
        // dialog, which stays the window's child and is shown again by the next call.
        QObject::connect(buttons, &QDialogButtonBox::rejected, help, &QDialog::close);
        auto *layout = new QVBoxLayout(help);
        layout->addWidget(text);
        layout->addWidget(buttons);
        const QFontMetrics metrics(help->font());
        // The size is taken from the font: 84 average characters wide and 34 lines high. For
        // example, 7-pixel characters and 17-pixel lines give 588×578.
        QSize size(metrics.averageCharWidth() * 84, metrics.height() * 34);
        // The size is capped at 90% of the screen's available area. For example, 840×816 on a
        // 1366×728 area becomes 840×655. Without a screen, there is no cap.
        if (const QScreen *screen = window->screen())
            size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
        // The size is set only when the dialog is made, so a size the user gives it later is kept.
        help->resize(size);
    }
    // show(), raise() and activateWindow() together bring forward a help that is already open
    // behind other windows.
    help->show();
    help->raise();
    help->activateWindow();
}

} // namespace dimvaro
