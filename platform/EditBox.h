// A single-line edit box: digits only when asked, masked when asked, limited
// in length, centred white text on black.
#pragma once

#include <QLineEdit>

namespace kv::platform {

class EditBox : public QLineEdit {
    Q_OBJECT
public:
    struct Style {
        bool digitsOnly = false;
        bool masked = false;
        int maxLength = 32767;
    };
    EditBox(QWidget* parent, int id, Style style);
    int id() const { return id_; }

private:
    int id_;
};

} // namespace kv::platform
