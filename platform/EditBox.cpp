/*
 * Sets up a QLineEdit once, from the Style: no frame, centred text, a length cap, optional
 * password masking, optional digit-only input, and white on black. The id is stored as given for
 * callers to read.
 */
#include "platform/EditBox.h"

#include <QPalette>
#include <QRegularExpressionValidator>

namespace kv::platform {

EditBox::EditBox(QWidget* parent, int id, Style style) : QLineEdit(parent), id_(id) {
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setMaxLength(style.maxLength);
    if (style.masked) {
        setEchoMode(QLineEdit::Password);
    }
    if (style.digitsOnly) {
        // The validator is parented to the box and goes with it; "[0-9]*" also accepts empty text.
        setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
}

} // namespace kv::platform
