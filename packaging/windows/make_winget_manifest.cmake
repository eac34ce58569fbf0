# Writes the winget manifests of the Installer package, in the multi-file
# form the community repository takes: the version's, the installer's and
# the default locale's, in OUTPUT (a folder), from the package itself: its
# version, publisher and codes as its Property table holds them, its
# SHA-256, and its address under the release address.
# Run with cmake -P, with -D: MSIINFO, MSI, RELEASE_URL, SUMMARY, OUTPUT.
foreach(variable MSIINFO MSI RELEASE_URL SUMMARY OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_winget_manifest.cmake needs -D${variable}=")
  endif()
endforeach()
execute_process(COMMAND ${MSIINFO} export ${MSI} Property
                OUTPUT_VARIABLE table COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" rows "${table}")
foreach(row IN LISTS rows)
  if(row MATCHES "^(ProductCode|UpgradeCode|ProductVersion|Manufacturer|ProductName)\t(.*)$")
    set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
foreach(property ProductCode UpgradeCode ProductVersion Manufacturer ProductName)
  if(NOT DEFINED ${property})
    message(FATAL_ERROR "${MSI} has no ${property} property")
  endif()
endforeach()
file(SHA256 ${MSI} hash)
string(TOUPPER "${hash}" hash)
get_filename_component(msi_name ${MSI} NAME)
set(identifier zadania.zadania)
set(header "# A winget manifest of ${msi_name}, written by its build.
PackageIdentifier: ${identifier}
PackageVersion: ${ProductVersion}
")
set(footer "ManifestVersion: 1.6.0\n")
file(REMOVE_RECURSE ${OUTPUT})
file(WRITE ${OUTPUT}/${identifier}.yaml "${header}DefaultLocale: en-US
ManifestType: version
${footer}")
file(WRITE ${OUTPUT}/${identifier}.installer.yaml "${header}Installers:
  - Architecture: x64
    InstallerType: msi
    Scope: machine
    InstallerUrl: ${RELEASE_URL}/${msi_name}
    InstallerSha256: ${hash}
    ProductCode: '${ProductCode}'
    AppsAndFeaturesEntries:
      - DisplayName: ${ProductName}
        Publisher: ${Manufacturer}
        DisplayVersion: ${ProductVersion}
        ProductCode: '${ProductCode}'
        UpgradeCode: '${UpgradeCode}'
ManifestType: installer
${footer}")
file(WRITE ${OUTPUT}/${identifier}.locale.en-US.yaml "${header}PackageLocale: en-US
Publisher: ${Manufacturer}
PackageName: ${ProductName}
License: MIT
ShortDescription: ${SUMMARY}
PackageUrl: ${RELEASE_URL}
ManifestType: defaultLocale
${footer}")
