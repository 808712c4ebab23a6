// SPDX-License-Identifier: MIT
// The window's catalogue and default locale.
#include "frontpanel/WindowLanguage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include "frontpanel/TranslationFr.h"

namespace {

// Made the first time French is chosen, and never destroyed: the application may outlive any
// owner, and a translator removed before it is destroyed is all Qt asks. An English window
// never loads the catalogue.
QTranslator* french = nullptr;

}  // namespace

void SetWindowLanguage(UiLanguage language) {
  if (language == UiLanguage::French) {
    if (french == nullptr) {
      french = new QTranslator;
      if (!french->load(TQ4SIM_FR_QM, static_cast<int>(TQ4SIM_FR_QM_SIZE))) {
        qWarning("tq4sim: the French catalogue could not be loaded; the window stays in English");
      }
    }
    QCoreApplication::installTranslator(french);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  } else {
    if (french != nullptr) QCoreApplication::removeTranslator(french);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
}

UiLanguage WindowLanguage() {
  return QLocale().language() == QLocale::French ? UiLanguage::French : UiLanguage::English;
}
