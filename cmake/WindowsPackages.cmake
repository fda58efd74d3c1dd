# The two ways Tallyroot.exe is shipped, each a target outside the default build:
#   tallyroot_msi  an installer (wixl and msibuild, Debian's wixl and msitools packages):
#                  Tallyroot-<version>-x64.msi
#   tallyroot_zip  the program, README.md and LICENCE.txt: Tallyroot-<version>-x64.zip
# Both take their version from the project's.

# The product code names one version of the product: it is derived from the version, so that
# each version has its own and the same version always gets the same. The upgrade code and the
# component code stay the same for every version, which lets a newer installer replace an
# older one.
set(TALLYROOT_MSI_NAMESPACE "6f1e2b0a-8c57-4c1e-9d35-2a7b4e9f0c11")
string(UUID TALLYROOT_MSI_PRODUCT_CODE NAMESPACE "${TALLYROOT_MSI_NAMESPACE}"
       NAME "product ${PROJECT_VERSION}" TYPE SHA1 UPPER)
set(TALLYROOT_MSI_UPGRADE_CODE "3A9C6E51-7D24-4B8F-A1E0-5C2D9F74B613")
set(TALLYROOT_MSI_COMPONENT_CODE "B7E14D92-0F6A-4C3B-8E15-94D2A6C7F058")

set(tallyroot_package_name "Tallyroot-${PROJECT_VERSION}-x64")
set(tallyroot_msi ${CMAKE_CURRENT_BINARY_DIR}/${tallyroot_package_name}.msi)
set(tallyroot_msi_folder ${CMAKE_CURRENT_BINARY_DIR}/msi)
configure_file(resources/windows/tallyroot.wxs.in ${tallyroot_msi_folder}/tallyroot.wxs @ONLY)

# The files every package ships, gathered in `folder`.
function(tallyroot_gather_files folder out_commands)
  set(${out_commands}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tallyroot> ${folder}/Tallyroot.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${folder}/README.md
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/debian/copyright
            ${folder}/LICENCE.txt
    PARENT_SCOPE)
endfunction()

find_program(TALLYROOT_WIXL wixl)
find_program(TALLYROOT_MSIBUILD msibuild)
if(TALLYROOT_WIXL AND TALLYROOT_MSIBUILD)
  tallyroot_gather_files(${tallyroot_msi_folder} gather_msi_files)
  add_custom_command(
    OUTPUT ${tallyroot_msi}
    ${gather_msi_files}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${tallyroot_msi}
    COMMAND "${TALLYROOT_WIXL}" --arch x64 -o ${tallyroot_msi} tallyroot.wxs
    # The system PATH entry, which wixl cannot write.
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/msi-add-path-entry.sh "${TALLYROOT_MSIBUILD}"
            ${tallyroot_msi}
    DEPENDS tallyroot ${tallyroot_msi_folder}/tallyroot.wxs README.md resources/debian/copyright
            cmake/msi-add-path-entry.sh
    WORKING_DIRECTORY ${tallyroot_msi_folder}
    COMMENT "Building the installer ${tallyroot_package_name}.msi"
    VERBATIM)
  add_custom_target(tallyroot_msi DEPENDS ${tallyroot_msi})
else()
  add_custom_target(tallyroot_msi
    COMMAND ${CMAKE_COMMAND} -E echo "wixl and msibuild are needed: apt-get install wixl msitools"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()

set(tallyroot_zip_root ${CMAKE_CURRENT_BINARY_DIR}/zip)
tallyroot_gather_files(${tallyroot_zip_root}/${tallyroot_package_name} gather_zip_files)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${tallyroot_package_name}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${tallyroot_zip_root}
  ${gather_zip_files}
  COMMAND ${CMAKE_COMMAND} -E chdir ${tallyroot_zip_root}
          ${CMAKE_COMMAND} -E tar cf ../${tallyroot_package_name}.zip --format=zip
          ${tallyroot_package_name}
  DEPENDS tallyroot README.md resources/debian/copyright
  COMMENT "Packing ${tallyroot_package_name}.zip"
  VERBATIM)
add_custom_target(tallyroot_zip DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${tallyroot_package_name}.zip)
