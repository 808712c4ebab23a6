// SPDX-License-Identifier: MIT
// StatusLine: the window's status bar, whose message is made of parts ("Recording to ...",
// "Listening on ...", "Live G from ..."). When they do not fit its one line, it shortens them
// where little is lost: file paths in the middle first, then the separators, then the longest
// part from its left, where the words are, so the numbers at the ends of the parts (a port, a
// rate, a count) stay seen. The whole message stays the bar's message and its tooltip.
#pragma once
#include <QFontMetrics>
#include <QStatusBar>
#include <QString>

class StatusLine final : public QStatusBar {
 public:
  explicit StatusLine(QWidget* parent = nullptr);

  // The separator between the parts of a message.
  static const QString SEPARATOR;
  // text as shown in width pixels of metrics' font.
  static QString Fitted(const QString& text, const QFontMetrics& metrics, int width);
  // What the bar shows now.
  QString Shown() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRect TextRect() const;

  // The message as last fitted, for the message and width it was fitted to: a repaint with
  // neither changed shortens nothing again.
  mutable QString fitted_;
  mutable QString fittedMessage_;
  mutable int fittedWidth_ = -1;
};
