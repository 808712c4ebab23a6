// SPDX-License-Identifier: MIT
// The window's catalogue and default locale.
#include "frontpanel/WindowLanguage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include "frontpanel/TranslationFr.h"

namespace {

UiLanguage current = UiLanguage::English;

QTranslator& French() {
  // Made once and never destroyed: the application may outlive any owner, and a translator
  // removed before it is destroyed is all Qt asks.
  static QTranslator* const translator = [] {
    auto* made = new QTranslator;
    if (!made->load(TQ4SIM_FR_QM, static_cast<int>(TQ4SIM_FR_QM_SIZE))) {
      qWarning("tq4sim: the French catalogue could not be loaded; the window stays in English");
    }
    return made;
  }();
  return *translator;
}

}  // namespace

void SetWindowLanguage(UiLanguage language) {
  current = language;
  if (language == UiLanguage::French) {
    QCoreApplication::installTranslator(&French());
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  } else {
    QCoreApplication::removeTranslator(&French());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
}

UiLanguage WindowLanguage() { return current; }
