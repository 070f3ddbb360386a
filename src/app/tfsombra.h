#pragma once

#include <QWidget>

namespace pv {

// The dimming overlay: a grey veil over its host window, which takes no input and is never
// activated, shown while a modal window is open over the host. It lies inside the host, so it
// can never cover the modal window itself.
class TfSombra : public QWidget {
    Q_OBJECT
public:
    // Covers `host` with the opacity `alpha` (0..255); the overlay belongs to the host, and the
    // caller deletes it when the modal window closes.
    static TfSombra* Execute(QWidget* host, int alpha);

    int alpha() const { return alpha_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfSombra(QWidget* host, int alpha);
    int alpha_;
};

} // namespace pv
