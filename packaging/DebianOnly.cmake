# Run by cpack after it has installed the files it packages: adds what only
# the Debian package carries (lintian's overrides), not cmake --install.
# Copied, not installed: cpack's DESTDIR would be put in front once more.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share)
file(MAKE_DIRECTORY ${root}/lintian/overrides)
file(COPY_FILE ${CPACK_ORVANTA_SOURCE_DIR}/packaging/lintian-overrides ${root}/lintian/overrides/orvanta)
file(CHMOD ${root}/lintian ${root}/lintian/overrides DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD ${root}/lintian/overrides/orvanta PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
