// The text windows on the screen: a read-only text area in a fixed-pitch
// face, sized in character cells, with the window's buttons in a row below.

#include "platform/qtshell/state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace qtshell::detail {

namespace {

const QColor kLightGrey(192, 192, 192);

// The width of a character cell: an average over a mixed sample, as the
// windows are sized in such cells.
double cell_width(const QFontMetrics& metrics)
{
    // The sample has sixteen letters. The average stays a fraction so that callers round once,
    // after multiplying by their columns.
    return metrics.horizontalAdvance(QStringLiteral("abcdefghIJKLMNOP")) / 16.0;
}

QString decode_line(std::string_view line)
{
    // Stateless makes a sequence cut off at the end of the line an error, where a decoder with
    // state would hold it back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    // Latin-1 gives every byte a character, so this fallback cannot fail. It is chosen line by
    // line: one line that is not UTF-8 leaves the others as they are.
    if (utf8.hasError())
        return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    return text;
}

}  // namespace

QString display_text(std::string_view bytes)
{
    QString text;
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = bytes.find('\n', start);
        std::string line(bytes.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
        // Carriage returns go but every line feed stays: "a\r\nb" becomes "a\nb". show_text counts
        // on this when it turns a count of line feeds into a block number.
        std::erase(line, '\r');
        text += decode_line(line);
        if (lf == std::string_view::npos)
            return text;
        text += QLatin1Char('\n');
        start = lf + 1;
    }
}

std::string window_bytes(const QString& text)
{
    QString lines = text;
    // QTextCursor::selectedText() marks the breaks between blocks with U+2029 instead of a line
    // feed, so these are turned back before the bytes are made.
    lines.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    lines.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const QByteArray utf8 = lines.toUtf8();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(utf8.size()) + 32);
    for (const char c : utf8) {
        // Lines leave with CR LF ends, the reverse of display_text: "a\nb" becomes "a\r\nb".
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

TextFrame::TextFrame(QtShell& form, const platform::TextWindow& window, const QFont& edit_font, const QFont& button_font)
    : form_(form), kind_(window.kind), specs_(window.buttons)
{
    setWindowTitle(display_text(window.title));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kLightGrey);
    grey.setColor(QPalette::Base, kLightGrey);
    grey.setColor(QPalette::Button, kLightGrey);
    setPalette(grey);
    setAutoFillBackground(true);

    edit_ = new QPlainTextEdit(this);
    edit_->setReadOnly(true);
    edit_->setUndoRedoEnabled(false);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Both bars stay on, so client_size can add their thickness without knowing the text.
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setFont(edit_font);

    for (std::size_t i = 0; i < specs_.size(); ++i) {
        auto* button = new QPushButton(display_text(specs_[i].label), this);
        button->setFont(button_font);
        button->setToolTip(display_text(specs_[i].tooltip));
        // The index is captured by value, as the loop variable is gone by the time of a click. The
        // selection is read at the click, so it is the one the user then sees.
        QObject::connect(button, &QPushButton::clicked, this, [this, i] {
            platform::PressTextButton(kind_, i, window_bytes(edit_->textCursor().selectedText()));
        });
        buttons_.push_back(button);
    }
    lay_out();
}

// Needs no frame, so the form can ask for the size of a window before its widget is made.
QSize TextFrame::client_size(const platform::TextWindow& window, const QFont& edit_font)
{
    const QFontMetrics metrics(edit_font);
    const int scroll_bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    constexpr int border = 2 * 1 + 2 * 4;  // the area's frame and its document margin, both sides
    // Rounded up so that the last column is not cut: 81 columns of 7.5 pixels take 608, before the
    // scroll bar and border.
    const int width = static_cast<int>(std::ceil(window.columns * cell_width(metrics))) + scroll_bar + border;
    const int height = window.rows * metrics.lineSpacing() + scroll_bar + border;
    return {width, height};
}

void TextFrame::lay_out()
{
    const QFontMetrics edit_metrics(edit_->font());
    // Without buttons there is no front() to ask, so the frame's own font stands in.
    const QFontMetrics button_metrics(buttons_.empty() ? font() : buttons_.front()->font());
    const platform::FrameLayout layout = platform::layout_text_frame(
        {width(), height()}, edit_metrics.height(), static_cast<int>(std::lround(cell_width(button_metrics))),
        button_metrics.height(), specs_);
    const auto place = [](QWidget& widget, const platform::Rect& r) {
        widget.setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    place(*edit_, layout.edit);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // The layout may place fewer buttons than there are. Those left over are hidden, and shown
        // again once a later layout has a place for them.
        if (i < layout.buttons.size()) {
            place(*buttons_[i], layout.buttons[i]);
            buttons_[i]->show();
        } else {
            buttons_[i]->hide();
        }
    }
}

// The window's text changes at its end, and trimming drops whole lines from
// its start; the area follows such changes in place and is filled again
// after any other.
void TextFrame::show_text(const std::string& text)
{
    QTextDocument* document = edit_->document();
    std::size_t dropped = std::string::npos;
    // Tries each line start of the shown text, from the first, until what remains is the beginning
    // of the new text. With "a\nb\n" shown and "b\nc\n" wanted, 0 fails and 2 fits: one line is
    // dropped and "c\n" is added. The least drop wins, so as much as possible stays in place.
    for (std::size_t d = 0; d <= shown_.size(); d = shown_.find('\n', d) + 1) {
        const std::size_t kept = shown_.size() - d;
        if (kept <= text.size() && text.compare(0, kept, shown_, d, kept) == 0) {
            dropped = d;
            break;
        }
        // Without another line feed, find() would give npos in the loop's step, and npos + 1 is 0:
        // the search would start over without end.
        if (shown_.find('\n', d) == std::string::npos)
            break;
    }
    if (dropped == std::string::npos || shown_.empty()) {
        edit_->setPlainText(display_text(text));
    } else {
        QTextCursor cursor(document);
        if (dropped > 0) {
            // Each line feed ends one block, so the number of them dropped is also the number of
            // the first block that stays.
            const int lines = static_cast<int>(
                std::count(shown_.begin(), shown_.begin() + static_cast<std::ptrdiff_t>(dropped), '\n'));
            // The first call sets the anchor at the start; the second moves only the position,
            // which selects the dropped lines together with their last break.
            cursor.setPosition(0);
            cursor.setPosition(document->findBlockByNumber(lines).position(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        const std::size_t kept = shown_.size() - dropped;
        if (text.size() > kept) {
            cursor.movePosition(QTextCursor::End);
            // Only the bytes past the kept part are decoded and inserted, so the cost of an append
            // follows what is new and not the whole window.
            cursor.insertText(display_text(std::string_view(text).substr(kept)));
        }
    }
    // The bytes as given are kept, not the decoded text, since the next call compares them with
    // bytes again.
    shown_ = text;
    QScrollBar* bar = edit_->verticalScrollBar();
    // Done last, as the bar's maximum changes with the number of lines.
    bar->setValue(bar->maximum());
}

void TextFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    lay_out();
}

void TextFrame::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The form forgets this frame at once but deletes it with deleteLater(), so the object still
    // stands when the call returns into Qt's close handling. A plain delete there would pull it
    // away in the middle of its own event.
    form_.frame_closed(*this);
}

}  // namespace qtshell::detail
