#include "app/CKorvel_PCMgrApp.h"
#include "resources/Resources.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kv::initResources();
    kv::CKorvel_PCMgrApp theApp;
    theApp.InitInstance();
    return 0;
}
