# The program's name on the desktop: the executable, its icon, its menu
# entry and the window's instance name all carry TABRIVO_DESKTOP_NAME; the
# window's class is the product name. A dock matches a window to its menu
# entry and icon by these, so the window code and the installed files take
# them from here.
set(TABRIVO_DESKTOP_NAME "tabrivo")
set(TABRIVO_WINDOW_CLASS "Tabrivo")
# The AppStream component id; the same reverse-domain name as kApplicationId
# in src/app/version.h (the packaging test compares them).
set(TABRIVO_APPLICATION_ID "com.tabrivo.desktop")
