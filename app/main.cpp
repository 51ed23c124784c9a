#include "app/CKorvel_PCMgrApp.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    // The map view's web engine shares its graphics contexts with the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(KV_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(KV_APP_ID)));
    kv::initResources();
    kv::CKorvel_PCMgrApp theApp;
    theApp.InitInstance();
    return 0;
}
