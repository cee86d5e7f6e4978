/* Finds the top-level window with the given title, prints its outer and client
   sizes and asks it to close (WM_CLOSE), as a user's click on its close button
   does. Exits 0 when the window was found, 1 when not. */
#include <windows.h>
#include <stdio.h>

int wmain (int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;

    HWND window = FindWindowW (NULL, argv[1]);
    if (window == NULL || ! IsWindowVisible (window))
        return 1;

    RECT outer, client;
    GetWindowRect (window, &outer);
    GetClientRect (window, &client);
    printf ("window %ld x %ld, client %ld x %ld\n", outer.right - outer.left, outer.bottom - outer.top,
            client.right - client.left, client.bottom - client.top);
    fflush (stdout);

    if (argc > 2 && wcscmp (argv[2], L"--close") == 0)
        PostMessageW (window, WM_CLOSE, 0, 0);
    return 0;
}
