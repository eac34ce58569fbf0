# Writes the winget manifest of the Installer package (one file, of the
# singleton kind) from the package itself: its version, publisher and
# codes as its Property table holds them, its SHA-256, and its address
# under the release address.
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
file(WRITE ${OUTPUT} "# The winget manifest of ${msi_name}, written by its build.
PackageIdentifier: zadania.zadania
PackageVersion: ${ProductVersion}
PackageLocale: en-US
Publisher: ${Manufacturer}
PackageName: ${ProductName}
License: MIT
ShortDescription: ${SUMMARY}
PackageUrl: ${RELEASE_URL}
Installers:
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
ManifestType: singleton
ManifestVersion: 1.6.0
")
