/* The floor of a FILES.BBS area's tally: read the folder's names with
 * readdir and look at each with one fstatat, adding up the sizes of the
 * regular files. Nothing that takes its sizes from the folder can do less.
 *
 *   zel_folder_floor FOLDER
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: zel_folder_floor FOLDER\n");
        return 1;
    }
    DIR* folder = opendir(argv[1]);
    if (!folder) {
        perror(argv[1]);
        return 1;
    }
    long long files = 0, bytes = 0;
    struct dirent* entry;
    while ((entry = readdir(folder)) != NULL) {
        struct stat info;
        if (fstatat(dirfd(folder), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode)) {
            ++files;
            bytes += info.st_size;
        }
    }
    closedir(folder);
    printf("%lld %lld\n", files, bytes);
    return 0;
}
