/*
 * Holds the main menu as fixed tables of top-level menus, submenus and commands. Each table is a
 * function-local static, built on the first call and returned by reference for the rest of the
 * run. Items name their top-level menu and optional submenu by component name, and the items of
 * one menu are listed together in display order. isAdministratorCommand looks a component up in
 * the item table.
 */
#include "common/menudefinition.h"

namespace pv {

const std::vector<MenuDefinition>& topLevelMenus() {
    // Entries are listed in menu-bar order, and each component must match the `menu` field of the
    // items below, which is how items find their menu.
    static const std::vector<MenuDefinition> menus = {
        {"miMenu", "Menú"},
        {"ablas1", "Maestros"},
        {"Facturacin1", "Facturación"},
        {"miCobrosPrincipal", "Cobros"},
        {"Listados1", "Listados"},
        {"miEstadisticas", "Estadísticas"},
        {"Configuracion1", "Configuración"},
        {"miAdministrador", "Administrador"},
    };
    return menus;
}

const std::vector<MenuDefinition>& subMenus() {
    // Each component here must equal the `submenu` field of its items below; a submenu with no
    // items has no first item to place it by.
    static const std::vector<MenuDefinition> menus = {
        {"miBaremosMenu", "Baremos"},
        {"miHonorariosMenu", "Honorarios"},
        {"miCamposprogramables", "Campos personalizados"},
    };
    return menus;
}

const std::vector<MenuItemDefinition>& menuItems() {
    // The items of a submenu are kept next to each other within their menu, so the submenu appears
    // at one place; the Baremos and Honorarios groups, for example, sit between "Formas de Pago"
    // and "Relación de servicios". A fifth value, when given, sets separatorBefore, and every
    // other item takes the default false. Captions repeat across menus ("Pacientes", "Visitas"),
    // so commands are told apart by component, not by caption.
    static const std::vector<MenuItemDefinition> items = {
        {"miMenu", nullptr, "miVisitas", "Visitas"},
        {"miMenu", nullptr, "miAgenda", "Agenda"},
        {"miMenu", nullptr, "miPacientes", "Pacientes"},
        {"miMenu", nullptr, "miDocumentos", "Documentos"},
        {"miMenu", nullptr, "miCambiarmicontrasea", "Cambiar mi contraseña", true},
        {"miMenu", nullptr, "miEnviarSMS", "Enviar SMS"},
        {"miMenu", nullptr, "miAyuda", "Ayuda"},
        {"miMenu", nullptr, "miSalir", "Salir"},

        {"ablas1", nullptr, "miMedicos", "Usuarios"},
        {"ablas1", nullptr, "miAgendas", "Agendas"},
        {"ablas1", nullptr, "miParrafos", "Párrafos"},
        {"ablas1", nullptr, "miPlantillas", "Plantillas"},
        {"ablas1", nullptr, "miOrdenarplantillas", "Ordenar plantillas"},
        {"ablas1", nullptr, "miInformes", "Informes"},
        {"ablas1", nullptr, "miImpresos", "Impresos"},
        {"ablas1", nullptr, "miHistoriaClinica", "Historia Clínica"},
        {"ablas1", nullptr, "miFormularios", "Formularios"},
        {"ablas1", nullptr, "miTeclasdetexto", "Teclas de texto"},
        {"ablas1", nullptr, "miDiagnsticoscodificados", "Diagnósticos codificados"},

        {"Facturacin1", nullptr, "miEmpresasAutonomos", "Empresas / Profesionales"},
        {"Facturacin1", nullptr, "miSeguros", "Seguros"},
        {"Facturacin1", nullptr, "miServicios", "Servicios"},
        {"Facturacin1", nullptr, "miFormasdePago", "Formas de Pago"},
        {"Facturacin1", "miBaremosMenu", "miBaremos", "Baremos"},
        {"Facturacin1", "miBaremosMenu", "miCopiarBaremos", "Copiar Baremos"},
        {"Facturacin1", "miBaremosMenu", "miAumentarBaremos", "Aumentar Baremos"},
        {"Facturacin1", "miHonorariosMenu", "miHonorarios", "Mantenimiento de Honorarios"},
        {"Facturacin1", "miHonorariosMenu", "miHonorariosListado", "Listado de Honorarios"},
        {"Facturacin1", nullptr, "miRelacindeservicios", "Relación de servicios"},
        {"Facturacin1", nullptr, "miVisitaspendientesdefacturar", "Visitas pendientes de facturar"},
        {"Facturacin1", nullptr, "miFacturarperiodo", "Facturar periodo"},
        {"Facturacin1", nullptr, "miDiariodefacturacion", "Diario de facturación"},
        {"Facturacin1", nullptr, "miImprimirFacturas", "Imprimir Facturas"},
        {"Facturacin1", nullptr, "miFacturacionmensual", "Facturación mensual"},

        {"miCobrosPrincipal", nullptr, "miIntroducciondecobros", "Cobros"},
        {"miCobrosPrincipal", nullptr, "miDiariodecobros", "Diario de cobros"},
        {"miCobrosPrincipal", nullptr, "miFacturaspendientesdecobro", "Facturas pendientes de cobro"},

        {"Listados1", nullptr, "miListadoPacientes", "Pacientes"},
        {"Listados1", nullptr, "miListadoVisitas", "Visitas"},
        {"Listados1", nullptr, "miExportarDatos2", "Exportar Datos"},
        {"Listados1", nullptr, "miSMSEnviados", "SMS Enviados"},

        {"miEstadisticas", nullptr, "miPacientespormedico", "Pacientes por médico"},
        {"miEstadisticas", nullptr, "miPacientesporseguro", "Pacientes por seguro"},
        {"miEstadisticas", nullptr, "miPacientespormes", "Pacientes por mes"},
        {"miEstadisticas", nullptr, "miFacturacionpormedico", "Facturación por médico", true},
        {"miEstadisticas", nullptr, "miFacturacionporseguro", "Facturación por seguro"},
        {"miEstadisticas", nullptr, "miFacturacionpormes", "Facturación por mes"},
        {"miEstadisticas", nullptr, "miEstDiag", "Diagnóstico", true},
        {"miEstadisticas", nullptr, "miNumeros", "Números"},
        {"miEstadisticas", nullptr, "miExportardatos", "Exportar datos"},

        {"Configuracion1", nullptr, "miConfiguracion", "Configuración"},
        {"Configuracion1", nullptr, "miWagenda", "Agenda web"},
        {"Configuracion1", nullptr, "miCopiadeseguridad", "Copia de seguridad"},
        {"Configuracion1", nullptr, "miLOPD", "LOPD"},
        {"Configuracion1", nullptr, "miPiedepagina", "Pie de página"},
        {"Configuracion1", nullptr, "miRectificarHistorias", "Rectificar Historias"},
        {"Configuracion1", nullptr, "miVerLog", "Registro de actividad"},
        {"Configuracion1", nullptr, "miSugerencias", "Sugerencias"},
        {"Configuracion1", nullptr, "miAcercade", "Acerca de", true},

        {"miAdministrador", nullptr, "miAccesoamenu", "Acceso a menú"},
        {"miAdministrador", nullptr, "miCambiocontraseaadministrador", "Cambio contraseña administrador"},
        {"miAdministrador", "miCamposprogramables", "miCpPacientes", "Pacientes"},
        {"miAdministrador", "miCamposprogramables", "miCpVisitas", "Visitas"},
        {"miAdministrador", nullptr, "miRestaurarCopiadeseguridad", "Restaurar Copia de seguridad"},
        {"miAdministrador", nullptr, "miBorrardatosdepruebas", "Borrar datos de pruebas"},
        {"miAdministrador", nullptr, "miImportarCIE10", "Importar CIE10"},
    };
    return items;
}

bool isAdministratorCommand(const QString& component) {
    // This is a linear search in menu order, and the first item with the component decides, by
    // whether its top-level menu is "miAdministrador". "miCpVisitas" gives true even though it
    // sits in a submenu, while "miVisitas" gives false.
    for (const MenuItemDefinition& item : menuItems())
        if (component == QLatin1String(item.component))
            return QLatin1String(item.menu) == QLatin1String("miAdministrador");
    // A component not in the item table, such as the name of a top-level menu or submenu, is not
    // an administrator command.
    return false;
}

} // namespace pv
