// SPDX-License-Identifier: MIT
// The status bar that shortens its message to its one line.
#include "frontpanel/StatusLine.h"

#include <QEvent>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>

namespace {

// A path keeps its file name whole and at least this many characters of its folders.
constexpr int FOLDERS_KEEP = 6;
// A file name is shortened to this many characters before any part's words are.
constexpr int NAME_KEEPS = 16;
// A part shortened from its left keeps at least this share of its width.
constexpr int PART_KEEPS_PERCENT = 45;

int Width(const QFontMetrics& metrics, const QStringList& parts, const QString& separator) {
  return metrics.horizontalAdvance(parts.join(separator));
}

// A file's path: from the root, the home or the current folder, or through folders (not a
// unit such as "values/s").
bool IsPath(const QString& word) {
  return word.startsWith(QLatin1Char('/')) || word.startsWith(QLatin1Char('~')) ||
         word.startsWith(QLatin1Char('.')) || word.count(QLatin1Char('/')) >= 2;
}

// The longest path in parts that can still be shortened, shortened by up to excess pixels:
// in its folders, its file name kept whole; or, with names, in the middle of its file name;
// either keeps at least keep characters' width. False when no path can be shortened so.
bool ShortenAPath(QStringList& parts, const QFontMetrics& metrics, int excess, bool names, int keep) {
  const QChar ellipsis(0x2026);
  const int least = metrics.averageCharWidth() * keep;
  int bestPart = -1, bestWord = -1, bestWidth = 0;
  QList<QStringList> words;
  for (int p = 0; p < parts.size(); ++p) {
    words << parts[p].split(QLatin1Char(' '));
    for (int w = 0; w < words[p].size(); ++w) {
      const QString& word = words[p][w];
      const int slash = static_cast<int>(word.lastIndexOf(QLatin1Char('/'))) + 1;
      const QString shortenable = names ? word.mid(slash) : word.left(slash);
      const int width = metrics.horizontalAdvance(word);
      if (IsPath(word) && !shortenable.contains(ellipsis) && metrics.horizontalAdvance(shortenable) > least &&
          width > bestWidth) {
        bestPart = p;
        bestWord = w;
        bestWidth = width;
      }
    }
  }
  if (bestPart < 0) return false;
  QString& path = words[bestPart][bestWord];
  const int slash = static_cast<int>(path.lastIndexOf(QLatin1Char('/'))) + 1;
  QString folders = path.left(slash);
  QString name = path.mid(slash);
  QString& cut = names ? name : folders;
  const int width = std::max(least, metrics.horizontalAdvance(cut) - excess);
  cut = metrics.elidedText(cut, Qt::ElideMiddle, width);
  // Too little room to elide anything: the part is marked done all the same.
  if (!cut.contains(ellipsis)) cut = cut.left(std::max<qsizetype>(1, cut.size() - 1)) + ellipsis;
  path = folders + name;
  parts[bestPart] = words[bestPart].join(QLatin1Char(' '));
  return true;
}

}  // namespace

const QString StatusLine::SEPARATOR = QStringLiteral("  |  ");

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
  connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
    setToolTip(Shown() == message ? QString() : message);
  });
}

QString StatusLine::Fitted(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  QStringList parts = text.split(SEPARATOR);
  QString separator = SEPARATOR;
  const auto shortenPaths = [&](bool names, int keep) {
    for (int excess = Width(metrics, parts, separator) - width; excess > 0;
         excess = Width(metrics, parts, separator) - width) {
      if (!ShortenAPath(parts, metrics, excess, names, keep)) break;
    }
  };
  // Paths first, in the middle: their folders matter least, then long file names.
  shortenPaths(false, FOLDERS_KEEP);
  shortenPaths(true, NAME_KEEPS);
  if (Width(metrics, parts, separator) > width) separator = QStringLiteral(" | ");
  // Then the longest part from its left, down to its share.
  QList<int> floor;
  for (const QString& part : parts) floor << metrics.horizontalAdvance(part) * PART_KEEPS_PERCENT / 100;
  for (int excess = Width(metrics, parts, separator) - width; excess > 0;
       excess = Width(metrics, parts, separator) - width) {
    int longest = -1, room = 0;
    for (int p = 0; p < parts.size(); ++p) {
      const int spare = metrics.horizontalAdvance(parts[p]) - floor[p];
      if (spare > room) {
        longest = p;
        room = spare;
      }
    }
    if (longest < 0) break;
    const int target = metrics.horizontalAdvance(parts[longest]) - std::min(room, excess + 1);
    const QString shorter = metrics.elidedText(parts[longest], Qt::ElideLeft, target);
    if (shorter == parts[longest]) break;
    parts[longest] = shorter;
  }
  // Then the file names, in their middle; whatever still does not fit is cut at the right,
  // as a plain status bar would.
  shortenPaths(true, FOLDERS_KEEP);
  return metrics.elidedText(parts.join(separator), Qt::ElideRight, width);
}

QRect StatusLine::TextRect() const { return rect().adjusted(6, 0, -6, 0); }

QString StatusLine::Shown() const {
  const QString message = currentMessage();
  const int width = TextRect().width();
  if (width != fittedWidth_ || message != fittedMessage_) {
    fitted_ = Fitted(message, fontMetrics(), width);
    fittedMessage_ = message;
    fittedWidth_ = width;
  }
  return fitted_;
}

void StatusLine::changeEvent(QEvent* event) {
  // Another font fits the message anew.
  if (event->type() == QEvent::FontChange) fittedWidth_ = -1;
  QStatusBar::changeEvent(event);
}

void StatusLine::paintEvent(QPaintEvent* event) {
  if (currentMessage().isEmpty()) return QStatusBar::paintEvent(event);
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
  painter.setPen(palette().windowText().color());
  painter.drawText(TextRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, Shown());
}
