#include "app/CKorvel_PCMgrApp.h"
#include "resources/Resources.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The map view's web engine shares its graphics contexts with the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    kv::initResources();
    kv::CKorvel_PCMgrApp theApp;
    theApp.InitInstance();
    return 0;
}
