/* The floor of a run on a cold cache: the same files read by several
 * threads at once, so that the disk always has as many requests as there are
 * threads; or a folder's names read and each looked at with fstatat, the
 * looks shared out among the threads. With --drop it instead tells the
 * system that the cached pages of the files (or of a folder's files) are not
 * needed (POSIX_FADV_DONTNEED), which makes their next read come from the
 * disk without root's drop_caches (a folder's inodes stay cached).
 *
 *   zel_cold_floor THREADS FILE...
 *   zel_cold_floor THREADS --folder FOLDER
 *   zel_cold_floor --drop FILE...
 *   zel_cold_floor --drop --folder FOLDER
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char** names;
static int nameCount;
static int folderFd = -1;
static int nextName;
static long long total;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

static int takeName(void) {
    pthread_mutex_lock(&lock);
    int taken = nextName < nameCount ? nextName++ : -1;
    pthread_mutex_unlock(&lock);
    return taken;
}

static void* readFiles(void* unused) {
    static __thread char block[256 * 1024];
    long long got = 0;
    (void)unused;
    for (int i; (i = takeName()) >= 0;) {
        if (folderFd >= 0) {
            struct stat info;
            if (fstatat(folderFd, names[i], &info, 0) == 0 && S_ISREG(info.st_mode))
                got += info.st_size;
            continue;
        }
        int fd = open(names[i], O_RDONLY);
        if (fd < 0) {
            perror(names[i]);
            exit(1);
        }
        ssize_t read_;
        while ((read_ = read(fd, block, sizeof block)) > 0) got += read_;
        close(fd);
    }
    pthread_mutex_lock(&lock);
    total += got;
    pthread_mutex_unlock(&lock);
    return NULL;
}

static void readFolder(const char* path) {
    DIR* folder = opendir(path);
    if (!folder) {
        perror(path);
        exit(1);
    }
    folderFd = dirfd(folder);
    int capacity = 1024;
    names = malloc(sizeof *names * capacity);
    for (struct dirent* entry; (entry = readdir(folder)) != NULL;) {
        if (nameCount == capacity) names = realloc(names, sizeof *names * (capacity *= 2));
        names[nameCount++] = strdup(entry->d_name);
    }
}

static void drop(void) {
    for (int i = 0; i < nameCount; ++i) {
        int fd = folderFd >= 0 ? openat(folderFd, names[i], O_RDONLY | O_NONBLOCK)
                               : open(names[i], O_RDONLY | O_NONBLOCK);
        if (fd < 0) continue;
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

int main(int argc, char** argv) {
    int dropping = argc > 1 && strcmp(argv[1], "--drop") == 0;
    int threads = dropping ? 0 : (argc > 1 ? atoi(argv[1]) : 0);
    if (argc < 3 || (!dropping && threads < 1)) {
        fprintf(stderr, "usage: zel_cold_floor THREADS|--drop [--folder FOLDER | FILE...]\n");
        return 1;
    }
    if (strcmp(argv[2], "--folder") == 0 && argc == 4) {
        readFolder(argv[3]);
    } else {
        names = argv + 2;
        nameCount = argc - 2;
    }
    if (dropping) {
        drop();
        return 0;
    }
    pthread_t* running = malloc(sizeof *running * threads);
    for (int i = 0; i < threads; ++i) pthread_create(&running[i], NULL, readFiles, NULL);
    for (int i = 0; i < threads; ++i) pthread_join(running[i], NULL);
    printf("%lld\n", total);
    return 0;
}
